// Pop-up help for controls: a help list pairs control ids with help topics;
// the topic's text (src/res/HelpTopics) is shown beside the control with
// QWhatsThis, the help file of the original platform being none of ours.
#pragma once

#include <QPoint>

#include <cstdint>

class QWidget;

// One pair of a help list; the list ends with a pair whose control id is 0.
struct HelpListEntry {
    int32_t nControlId;
    int32_t nHelpContext;
};

// A help key or a click in context-help mode on a control.
struct HelpRequest {
    int nControlId;
    QWidget* pControl;
    QPoint ptScreen; // where the pop-up appears
};

class CContextHelp {
public:
    // Shows the pop-up help of the requested control when the list names it
    // and answers true; otherwise does nothing and answers false.
    static bool ShowContextHelp(const HelpRequest& request, const HelpListEntry* pList);
    // The help topic the list gives a control, 0 when none.
    static int FindHelpContext(int nControlId, const HelpListEntry* pList);
};
