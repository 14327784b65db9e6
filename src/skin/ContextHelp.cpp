#include "skin/ContextHelp.h"

#include "res/HelpTopics.h"

#include <QWhatsThis>
#include <QWidget>

int CContextHelp::FindHelpContext(int nControlId, const HelpListEntry* pList)
{
    for (const HelpListEntry* p = pList; p && p->nControlId != 0; ++p) {
        if (p->nControlId == nControlId)
            return p->nHelpContext;
    }
    return 0;
}

bool CContextHelp::ShowContextHelp(const HelpRequest& request, const HelpListEntry* pList)
{
    const int nTopic = FindHelpContext(request.nControlId, pList);
    if (nTopic == 0)
        return false;
    QWhatsThis::showText(request.ptScreen, HelpTopicText(nTopic), request.pControl);
    return true;
}
