// Visits a widget and, for a cluster, everything inside it in z-order.
#pragma once

#include "panels/model/Cluster.h"
#include "panels/model/WidgetCtl.h"

template <class Fn>
void ForEachWidget(CWidget* widget, Fn&& fn)
{
    if (!widget)
        return;
    fn(widget);
    if (widget->GetCtl() && widget->GetCtl()->GetType() == kWidgetCluster) {
        auto* cluster = static_cast<CWCluster*>(widget);
        for (int i = 0; i < cluster->GetChildCount(); ++i)
            ForEachWidget(cluster->GetChild(i), fn);
    }
}
