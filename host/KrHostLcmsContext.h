// A Little CMS context of one read or write's own, which keeps the first error message that
// Little CMS reports through it: why a profile or a CGATS file was refused (the CGATS parser's
// messages carry the line). Only for the builds with Little CMS.
#pragma once

#include <lcms2.h>

#include <string>

class KrHostLcmsContext
{
public:
    KrHostLcmsContext() : context(cmsCreateContext(nullptr, this))
    {
        if (context != nullptr)
            cmsSetLogErrorHandlerTHR(context, &Log);
    }
    ~KrHostLcmsContext()
    {
        if (context != nullptr)
            cmsDeleteContext(context);
    }
    // Little CMS holds this object's address.
    KrHostLcmsContext(const KrHostLcmsContext&) = delete;
    KrHostLcmsContext& operator=(const KrHostLcmsContext&) = delete;

    // Null when Little CMS could not make one (no memory).
    cmsContext Get() const { return context; }

    bool HasError() const { return hasError; }
    // The first message, without the blanks and line ends that some end with.
    const std::string& FirstError() const { return firstError; }

private:
    // Called from C: it throws nothing.
    static void Log(cmsContext from, cmsUInt32Number, const char* text)
    {
        auto* self = static_cast<KrHostLcmsContext*>(cmsGetContextUserData(from));
        if (self == nullptr || self->hasError)
            return;
        self->hasError = true;
        try
        {
            self->firstError = text != nullptr ? text : "";
            const auto end = self->firstError.find_last_not_of(" \t\r\n");
            self->firstError.erase(end == std::string::npos ? 0 : end + 1);
        }
        catch (...)
        {
            self->firstError.clear();
        }
    }

    cmsContext context;
    bool hasError = false;
    std::string firstError;
};
