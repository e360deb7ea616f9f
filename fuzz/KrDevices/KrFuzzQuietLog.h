// The devices log every call; a fuzz run sends the log nowhere.
#pragma once

#include "KrCore/KrLog.h"
#include "Krio/KrStreamImplemented.h"

#include <cstdint>

class KrFuzzDiscardingStream : public KrStreamImplemented
{
public:
    void Write(const void*, int32_t, int32_t*) override {}
};

// Once per process, before the first device call.
inline void KrFuzzSilenceLog()
{
    static const bool silenced = (SetLogStream(new KrFuzzDiscardingStream()), true);
    (void)silenced;
}
