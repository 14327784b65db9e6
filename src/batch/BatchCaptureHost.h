// What the Batch Capture dialog needs from the window that opens it: who
// records the clips, the capture mode they are named by, the video window to
// keep disabled under its file dialogs, and whether the deck panel still
// wants the deck once the dialog is gone. UI thread only.
#pragma once

class IBatchRecorder;

class IBatchCaptureHost {
public:
    virtual IBatchRecorder& BatchRecorder() = 0;
    virtual int BatchCaptureMode() const = 0;
    virtual void EnableVideoWindow(bool bEnable) = 0;
    virtual bool IsDeckPanelShown() const = 0;

protected:
    ~IBatchCaptureHost() = default;
};
