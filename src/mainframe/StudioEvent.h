// Window messages of the main window and its helpers as posted Qt events:
// (message, wParam, lParam), posted from any thread, dispatched in the
// receiver's event().
#pragma once

#include "res/ResourceIds.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdint>

class CStudioEvent : public QEvent {
public:
    static QEvent::Type EventType()
    {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }

    CStudioEvent(uint32_t nMessage, intptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), m_nMessage(nMessage), m_wParam(wParam), m_lParam(lParam)
    {}

    uint32_t m_nMessage;
    intptr_t m_wParam;
    intptr_t m_lParam;
};

// Thread-safe; the event is delivered later on the receiver's thread.
inline void PostStudioMessage(QObject* pReceiver, uint32_t nMessage, intptr_t wParam = 0, intptr_t lParam = 0)
{
    if (pReceiver)
        QCoreApplication::postEvent(pReceiver, new CStudioEvent(nMessage, wParam, lParam));
}
