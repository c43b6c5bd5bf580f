/*
 * Swaps in a launcher that records addresses or reports failure, and puts the previous launcher
 * back on destruction, so nested recorders must end in reverse order.
 */
#include "BrowserRecorder.h"

namespace {

class RecordingLauncher : public BrowserLauncher {
public:
    explicit RecordingLauncher(BrowserRecorder& oRecorder) : oRecorder(oRecorder) {}
    void Open(const QUrl& oUrl, std::function<void()> fnFailed) override
    {
        // With bNoBrowser set, the failure callback runs at once and nothing is recorded.
        if (oRecorder.bNoBrowser)
            fnFailed();
        else
            oRecorder.cOpened.append(oUrl);
    }

private:
    BrowserRecorder& oRecorder;
};

} // namespace

BrowserRecorder::BrowserRecorder() : oPrevious(SetBrowserLauncher(std::make_unique<RecordingLauncher>(*this)))
{}

BrowserRecorder::~BrowserRecorder()
{
    SetBrowserLauncher(std::move(oPrevious));
}
