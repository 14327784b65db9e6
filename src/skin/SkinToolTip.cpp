#include "skin/SkinToolTip.h"

#include "res/StringTable.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

bool CSkinToolTip::Create(QWidget* pOwner, int nStyle)
{
    if (!pOwner)
        return false;
    setParent(pOwner);
    m_pOwner = pOwner;
    m_nStyle = nStyle;
    // "Always tip": Qt shows tips only in the active window, and a window is
    // not always active again when a dialog over it has closed.
    if (nStyle & kAlwaysTip)
        pOwner->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
    return true;
}

bool CSkinToolTip::AddTool(QWidget* pToolWindow, const QString& text, const QRect* pRect, int nToolId)
{
    if (!m_pOwner || !pToolWindow)
        return false;
    const bool bKnown =
        std::any_of(m_tools.begin(), m_tools.end(), [pToolWindow](const Tool& t) { return t.pWindow == pToolWindow; });
    m_tools.push_back({pToolWindow, text, pRect ? std::optional<QRect>(*pRect) : std::nullopt, nToolId});
    if (!bKnown)
        pToolWindow->installEventFilter(this);
    return true;
}

bool CSkinToolTip::AddToolById(QWidget* pToolWindow, int nStringId, const QRect* pRect, int nToolId)
{
    return AddTool(pToolWindow, LoadStringId(nStringId), pRect, nToolId);
}

const CSkinToolTip::Tool* CSkinToolTip::FindTool(const QWidget* pWindow, const QPoint& pt) const
{
    for (const Tool& tool : m_tools) {
        if (tool.pWindow != pWindow)
            continue;
        const QRect area = tool.rect ? *tool.rect : pWindow->rect();
        if (area.contains(pt))
            return &tool;
    }
    return nullptr;
}

void CSkinToolTip::UpdateToolText(const QWidget* pToolWindow, const QString& text)
{
    for (Tool& tool : m_tools)
        if (tool.pWindow == pToolWindow)
            tool.text = text;
}

QString CSkinToolTip::ToolText(const QWidget* pToolWindow, const QPoint& pt) const
{
    const Tool* tool = FindTool(pToolWindow, pt);
    return tool ? tool->text : QString();
}

bool CSkinToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* pWindow = static_cast<QWidget*>(watched);
    const auto* help = static_cast<QHelpEvent*>(event);
    const Tool* tool = FindTool(pWindow, help->pos());
    if (!tool || tool->text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QRect area = tool->rect ? *tool->rect : pWindow->rect();
    QToolTip::showText(help->globalPos(), tool->text, pWindow, area);
    return true;
}
