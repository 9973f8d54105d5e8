// Preset streams of property pages: stored variants read one after another into properties, as a
// page loads a preset from the settings or a preset file.
#include "platform/sys/File.h"
#include "ui/props/PropBool.h"
#include "ui/props/PropInt.h"
#include "ui/props/PropMsbLsb.h"
#include "ui/props/PropPitch.h"
#include "ui/props/PropSysx.h"
#include "ui/props/PropText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile stream(std::vector<uint8_t>(data, data + size));
    CPropBool flag(0);
    CPropInt number(0, -100, 100);
    CPropText text("", 64);
    CPropSysx sysx(0, nullptr);
    CPropMsbLsb bank(0, -1);
    CPropPitch pitch(60, 0);
    CProperty* props[] = {&flag, &number, &text, &sysx, &bank, &pitch};
    for (CProperty* p : props) {
        CVariant v;
        if (!v.ReadFrom(stream) || !p->SetVariant(v))
            break;
        std::string shown;
        p->Format(shown, nullptr);
    }
    return 0;
}
