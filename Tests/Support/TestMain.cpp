// The entry point of every test binary: each run gets a fresh temporary application
// container, and failed checks stop the test instead of logging.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "quib-test-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) return 2;
    ::setenv("QUIB_HOME", home.c_str(), 1);
    ::setenv("QUIB_VERIFY_ABORTS", "1", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QUIB_AUDIO_OUTPUT", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
