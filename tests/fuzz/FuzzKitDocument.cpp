// Arbitrary bytes read as a kit file and installed as the parameter tree.

#include "FuzzCommon.h"
#include "state/ExternalXml.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzedProcessor();
    if (auto kit = ExternalXml::parse (reinterpret_cast<const char*> (data), size))
        processor.kits.loadFactoryKit (*kit); // the road of every kit load, patterns included
    return 0;
}
