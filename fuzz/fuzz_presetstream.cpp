// Preset streams of property pages: stored variants read one after another into properties, as a
// page loads a preset from the settings or a preset file.
#include "platform/sys/File.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "props/PropMsbLsb.h"
#include "props/PropPitch.h"
#include "props/PropSysx.h"
#include "props/PropText.h"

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
