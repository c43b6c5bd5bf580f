/*
 * Reads a file into memory only when it is a regular file no larger than a cap, and otherwise says
 * in words why not. Open opens the path without blocking, and Judge decides from fstat whether the
 * file may be read. CappedFileReader holds the descriptor and that verdict, and ReadPiece keeps
 * counting bytes, so a file that grows past the cap after the check still ends as TooLarge.
 * ReadRegularFile calls ReadPiece until end of file, while CheckRegularFile only opens and judges.
 */
#include "CappedFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CappedRead Failure(CappedRead::State eState, const QString& sError)
{
    CappedRead oResult;
    oResult.eState = eState;
    oResult.sError = sError;
    return oResult;
}

QString TooLargeText(qint64 lMaxBytes)
{
    return QStringLiteral("The file is larger than %1, so it is not read.").arg(ByteSizeText(lMaxBytes));
}

// ENOENT and ENOTDIR both mean some part of the path is not there, so both count as Missing; any
// other error is Unreadable and carries the system's own text.
CappedRead SystemFailure(int iError)
{
    if (iError == ENOENT || iError == ENOTDIR)
        return Failure(CappedRead::State::Missing, QStringLiteral("The file does not exist."));
    return Failure(CappedRead::State::Unreadable,
                   QStringLiteral("The file cannot be read: %1.").arg(qt_error_string(iError)));
}

// Why a file of this kind and size is not read; empty when it is.
CappedRead Judge(const struct stat& oStat, qint64 lMaxBytes)
{
    if (S_ISDIR(oStat.st_mode))
        return Failure(CappedRead::State::NotRegular, QStringLiteral("It is a folder, not a file."));
    if (!S_ISREG(oStat.st_mode))
        return Failure(CappedRead::State::NotRegular,
                       QStringLiteral("It is not a regular file (a device, a pipe or a socket), so it is "
                                      "not read."));
    // The size is judged before any byte is read, and a file of exactly lMaxBytes still passes.
    if (oStat.st_size > lMaxBytes)
        return Failure(CappedRead::State::TooLarge, TooLargeText(lMaxBytes));
    CappedRead oResult;
    oResult.eState = CappedRead::State::Read;
    return oResult;
}

// Opens without waiting: a FIFO with no writer would hold open() forever,
// and a terminal must not become ours. Whatever is opened is then judged by
// what it is, not by what its name says.
int OpenForReading(const QString& sPath)
{
    const QByteArray encoded = QFile::encodeName(sPath);
    int iFd;
    do {
        iFd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (iFd < 0 && errno == EINTR);
    return iFd;
}

CappedRead Open(const QString& sPath, qint64 lMaxBytes, int& iFd)
{
    iFd = -1;
    if (sPath.isEmpty())
        return Failure(CappedRead::State::Missing, QStringLiteral("The file does not exist."));
    iFd = OpenForReading(sPath);
    if (iFd < 0) {
        const int iError = errno;
        // A socket cannot be opened at all; say what it is rather than why.
        struct stat oStat {};
        // After a failed open, a stat on the name can still tell a folder, socket or oversized
        // file from a plain error; ENOENT skips it because there is nothing to stat. If Judge
        // finds nothing wrong, the open error itself is reported.
        if (iError != ENOENT && ::stat(QFile::encodeName(sPath).constData(), &oStat) == 0) {
            CappedRead oJudged = Judge(oStat, lMaxBytes);
            if (!oJudged.IsRead())
                return oJudged;
        }
        return SystemFailure(iError);
    }
    struct stat oStat {};
    // The descriptor is judged, not the name, so the verdict is about the file actually opened
    // even if the name now points elsewhere.
    if (::fstat(iFd, &oStat) != 0)
        return SystemFailure(errno);
    return Judge(oStat, lMaxBytes);
}

} // namespace

QString ByteSizeText(qint64 lBytes)
{
    constexpr qint64 kMega = 1024 * 1024;
    // Only exact multiples take a larger unit: 3145728 gives "3 MB", but 1536 stays "1536 bytes"
    // rather than a rounded KB.
    if (lBytes >= 1024 * kMega && lBytes % (1024 * kMega) == 0)
        return QStringLiteral("%1 GB").arg(lBytes / (1024 * kMega));
    if (lBytes >= kMega && lBytes % kMega == 0)
        return QStringLiteral("%1 MB").arg(lBytes / kMega);
    if (lBytes >= 1024 && lBytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(lBytes / 1024);
    return QStringLiteral("%1 bytes").arg(lBytes);
}

FileStamp StampOf(const QString& sPath)
{
    FileStamp oStamp;
    struct stat oStat {};
    // A path that cannot be stat'ed leaves every field of the stamp at its default.
    if (::stat(QFile::encodeName(sPath).constData(), &oStat) != 0)
        return oStamp;
    oStamp.lDevice = qint64(oStat.st_dev);
    oStamp.lInode = qint64(oStat.st_ino);
    oStamp.lSize = qint64(oStat.st_size);
    // Seconds and nanoseconds become one count of nanoseconds: 2 s and 5 ns give 2000000005.
    oStamp.lModifiedNs = qint64(oStat.st_mtim.tv_sec) * 1'000'000'000 + qint64(oStat.st_mtim.tv_nsec);
    return oStamp;
}

CappedRead CheckRegularFile(const QString& sPath, qint64 lMaxBytes)
{
    return CappedFileReader(sPath, lMaxBytes).Status();
}

CappedFileReader::CappedFileReader(const QString& sPath, qint64 lMaxBytes) : lMaxBytes(lMaxBytes)
{
    oStatus = Open(sPath, lMaxBytes, iFd);
    struct stat oStat {};
    // lSize is only filled in for a file that was accepted.
    if (oStatus.IsRead() && ::fstat(iFd, &oStat) == 0)
        lSize = oStat.st_size;
}

CappedFileReader::~CappedFileReader()
{
    if (iFd >= 0)
        ::close(iFd);
}

qsizetype CappedFileReader::ReadPiece(char* pBuffer, qsizetype iMax)
{
    if (!oStatus.IsRead())
        return -1;
    // One byte past the cap is enough to know that the file grew beyond it.
    const qsizetype iWanted = qsizetype(std::min<qint64>(iMax, lMaxBytes + 1 - lRead));
    ssize_t lGot;
    do {
        lGot = ::read(iFd, pBuffer, size_t(std::max<qsizetype>(iWanted, 0)));
    } while (lGot < 0 && errno == EINTR);
    if (lGot < 0) {
        oStatus = SystemFailure(errno);
        return -1;
    }
    lRead += lGot;
    // Once the state is no longer Read, every later call returns -1 at once.
    if (lRead > lMaxBytes) {
        oStatus = Failure(CappedRead::State::TooLarge, TooLargeText(lMaxBytes));
        return -1;
    }
    return qsizetype(lGot);
}

CappedRead ReadRegularFile(const QString& sPath, qint64 lMaxBytes)
{
    CappedFileReader oReader(sPath, lMaxBytes);
    CappedRead oResult = oReader.Status();
    if (!oResult.IsRead())
        return oResult;
    try {
        // The size known now, and room to notice that the file grew since.
        oResult.bytes.resize(qsizetype(std::min<qint64>(oReader.Size(), lMaxBytes) + 1));
        qsizetype lHave = 0;
        for (;;) {
            if (lHave == oResult.bytes.size())
                oResult.bytes.resize(qsizetype(std::min<qint64>(lMaxBytes + 1, qint64(lHave) * 2 + 4096)));
            const qsizetype lGot =
                oReader.ReadPiece(oResult.bytes.data() + lHave, oResult.bytes.size() - lHave);
            if (lGot < 0)
                return oReader.Status();
            if (lGot == 0)
                break;
            lHave += lGot;
        }
        // Drops the spare byte and any room not filled.
        oResult.bytes.truncate(lHave);
    } catch (const std::bad_alloc&) {
        return Failure(CappedRead::State::Unreadable,
                       QStringLiteral("There is not enough memory to read the file."));
    }
    return oResult;
}
