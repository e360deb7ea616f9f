// Debugger output on Windows reaches a debugger as the exception that OutputDebugString raises;
// a vectored handler sees it first, as a debugger would.
#include "KrPlatform/KrPlatform.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace
{
// A global so the handler, a plain callback with no context argument, can reach it; the test
// clears it before each run.
std::vector<std::wstring> received;

LONG CALLBACK ReceiveDebugText(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode == 0x4001000A && record.NumberParameters >= 2) // the wide form
    {
        const auto* text = reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]);
        // The first parameter counts the characters together with the terminating zero; minus one
        // leaves the zero out, so entries compare equal to the expected strings.
        received.emplace_back(text, record.ExceptionInformation[0] - 1);
        // Continuing execution ends the exception here, so each output call is expected to add
        // exactly one entry.
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2)
    {
        const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
        received.emplace_back(text, text + record.ExceptionInformation[0] - 1);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(KrDebugOutput, ReachesTheDebuggerUpToTheFirstZero)
{
    // The 1 puts it first in the handler chain, so it sees the exception before any other handler.
    void* handler = AddVectoredExceptionHandler(1, ReceiveDebugText);
    received.clear();
    KrPlatformDebugOutput(u"Velt: GetMonitorType -> 1\n");
    KrPlatformDebugOutput(std::u16string(u"before\0after", 12));
    RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(received, (std::vector<std::wstring>{L"Velt: GetMonitorType -> 1\n", L"before"}));
}
}
