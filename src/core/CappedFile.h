#pragma once

// Every file the program reads that it did not make itself (plugins, the
// settings, the plugins' health, logos, whatever the user opens) is read
// here: only when it is a regular file, and never beyond a cap. A FIFO (or a
// link to one) would hold us in open() or read() for good; /dev/zero (or a
// link to it) would grow our memory until it ran out. The file is checked and
// read through one open handle, so what was checked is what is read.

#include <QByteArray>
#include <QString>

struct CappedRead {
    enum class State {
        Read,       // bytes holds the whole file
        Missing,    // nothing at the path (a dangling link counts as nothing)
        NotRegular, // a folder, a device, a FIFO or a socket
        TooLarge,   // larger than the cap
        Unreadable  // no permission, an error of the system, or no memory for it
    };
    State eState = State::Missing;
    QByteArray bytes;
    // Why the file was not read, a sentence for the user; empty when it was.
    QString sError;
    bool IsRead() const { return eState == State::Read; }
};

// The whole file when it is a regular file of at most lMaxBytes. An
// allocation that fails is reported as Unreadable, never thrown.
CappedRead ReadRegularFile(const QString& sPath, qint64 lMaxBytes);

// The same test without reading: bytes stays empty and eState is Read when
// the file could be read.
CappedRead CheckRegularFile(const QString& sPath, qint64 lMaxBytes);

// The same file read piece by piece, for files too large to hold more than
// once in their stages of decoding.
class CappedFileReader {
public:
    CappedFileReader(const QString& sPath, qint64 lMaxBytes);
    ~CappedFileReader();
    CappedFileReader(const CappedFileReader&) = delete;
    CappedFileReader& operator=(const CappedFileReader&) = delete;

    // What opening found (bytes stays empty); after a failed ReadPiece, why.
    const CappedRead& Status() const { return oStatus; }
    // The size when it was opened.
    qint64 Size() const { return lSize; }
    // Up to iMax bytes of what follows: 0 at the end, -1 on an error or once
    // the file has grown past the cap.
    qsizetype ReadPiece(char* pBuffer, qsizetype iMax);

private:
    CappedRead oStatus;
    int iFd = -1;
    qint64 lMaxBytes = 0;
    qint64 lSize = 0;
    qint64 lRead = 0;
};

// "16 MB" and the like, for the messages about a cap.
QString ByteSizeText(qint64 lBytes);

// What changes when a file is written or replaced (its identity on the disk,
// its size and the moment of its last change to the nanosecond): two equal
// stamps mean the file was left alone in between.
struct FileStamp {
    qint64 lDevice = -1;
    qint64 lInode = -1;
    qint64 lSize = -1;
    qint64 lModifiedNs = -1;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& sPath);
