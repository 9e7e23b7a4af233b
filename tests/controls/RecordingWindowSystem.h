#pragma once
#include <map>

#include "support/RecordingDesktop.h"

// The recording desktop that also counts beeps instead of sounding them and answers system colours
// from its own table when it has an entry. Installed for its lifetime.
class TRecordingWindowSystem : public TRecordingDesktop {
public:
    int Beeps = 0;
    std::map<int, DWORD> SysColors;

    DWORD GetSysColor(int Index) override {
        auto It = SysColors.find(Index);
        return It != SysColors.end() ? It->second : TRecordingDesktop::GetSysColor(Index);
    }
    BOOL MessageBeep(UINT) override {
        ++Beeps;
        return TRUE;
    }
};
