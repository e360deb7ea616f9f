// The out-of-line members of libc++'s standard exception classes that the modules use, the
// count of exceptions in flight, and the table of the compiler's type descriptors.
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

// vcruntime140.dll keeps the count, for the host's exceptions and ours alike.
extern "C" __declspec(dllimport) int __cdecl __uncaught_exceptions();

namespace std
{
int uncaught_exceptions() noexcept
{
    return __uncaught_exceptions();
}

exception::~exception() noexcept = default;
const char* exception::what() const noexcept
{
    return "std::exception";
}

bad_alloc::bad_alloc() noexcept = default;
bad_alloc::~bad_alloc() noexcept = default;
const char* bad_alloc::what() const noexcept
{
    return "std::bad_alloc";
}

bad_array_new_length::bad_array_new_length() noexcept = default;
bad_array_new_length::~bad_array_new_length() noexcept = default;
const char* bad_array_new_length::what() const noexcept
{
    return "bad_array_new_length";
}

// The message of a logic error: a count before the text, shared by the copies that the
// exception machinery makes.
namespace
{
struct RefCountedText
{
    std::atomic<int> count;
    char text[1];
};

RefCountedText* RecordOf(const char* text)
{
    return reinterpret_cast<RefCountedText*>(const_cast<char*>(text) - offsetof(RefCountedText, text));
}
}

__libcpp_refstring::__libcpp_refstring(const char* message)
{
    const size_t length = std::strlen(message);
    auto* record = static_cast<RefCountedText*>(::operator new(offsetof(RefCountedText, text) + length + 1));
    new (&record->count) std::atomic<int>(1);
    std::memcpy(record->text, message, length + 1);
    __imp_ = record->text;
}

__libcpp_refstring::__libcpp_refstring(const __libcpp_refstring& other) noexcept : __imp_(other.__imp_)
{
    RecordOf(__imp_)->count.fetch_add(1, std::memory_order_relaxed);
}

__libcpp_refstring::~__libcpp_refstring()
{
    RefCountedText* record = RecordOf(__imp_);
    if (record->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ::operator delete(record);
}

logic_error::logic_error(const char* message) : __imp_(message) {}
logic_error::logic_error(const logic_error& other) noexcept = default;
logic_error::~logic_error() noexcept = default;
const char* logic_error::what() const noexcept
{
    return __imp_.c_str();
}

length_error::~length_error() noexcept = default;
out_of_range::~out_of_range() noexcept = default;
}

// Every type descriptor (of a thrown or caught type) points at type_info's table, whose one
// entry is the deleting destructor. Descriptors are static data and never deleted.
namespace
{
void* __thiscall DeleteTypeInfo(void* typeInfo, unsigned)
{
    return typeInfo;
}
}
extern "C" const void* const krTypeInfoTable[] __asm__("??_7type_info@@6B@") = {
    reinterpret_cast<const void*>(&DeleteTypeInfo)};
