// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/GstCommon.h"

#include <mutex>

namespace av::gst {

void ensureInit()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

GstElement *make(const char *factory, const char *name)
{
    ensureInit();
    return gst_element_factory_make(factory, name);
}

bool hasElement(const char *factory)
{
    ensureInit();
    GstElementFactory *f = gst_element_factory_find(factory);
    if (!f)
        return false;
    gst_object_unref(f);
    return true;
}

} // namespace av::gst
