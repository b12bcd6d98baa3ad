// The media engine's library, opened at run time, gives the program the same functions the
// linker binds for a program built against it.
#include "devices/MpvLibrary.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

namespace {

template <class Function>
const void* Address(Function function)
{
    return reinterpret_cast<const void*>(function);
}

TEST(MpvLibraryTest, OpensTheEngineTheLinkerFinds)
{
    const MpvLibrary& api = Mpv();
#define SEQUORA_MPV_SAME(name) \
    EXPECT_EQ(Address(api.name), Address(&::mpv_##name)) << "mpv_" #name;
    SEQUORA_MPV_FUNCTIONS(SEQUORA_MPV_SAME)
#undef SEQUORA_MPV_SAME
    EXPECT_EQ(api.client_api_version() >> 16, MPV_CLIENT_API_VERSION >> 16);

    // The name the program opens is the library this test is linked with.
    Dl_info where{};
    ASSERT_NE(dladdr(Address(&::mpv_create), &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find(MpvLibrary::FileName()), std::string::npos)
        << where.dli_fname;
}

} // namespace
