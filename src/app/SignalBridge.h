// Turns SIGTERM and SIGINT into a call on the UI thread (a self-pipe read by a
// socket notifier), so the program closes through its normal close protocol.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

class CSignalBridge : public QObject {
    Q_OBJECT
public:
    explicit CSignalBridge(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~CSignalBridge() override;

private:
    std::function<void()> m_onTerminate;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
