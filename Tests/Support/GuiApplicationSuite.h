#pragma once
#include "Classes/iOS/decks/DJTVinyl.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/UI/GuiApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace qbtest {

/// A test suite whose tests need the GUI application object (fonts, windows): it exists for
/// the length of the suite and goes with it, so suites that make their own Qt application
/// object still can.
class GuiApplicationSuite : public ::testing::Test {
public:
    static void SetUpTestSuite() { application() = std::make_unique<platform::GuiApplication>(); }
    static void TearDownTestSuite()
    {
        // A record still being composed paints with the application's fonts: it ends first.
        DJTVinyl::sharedSerialQueueForVinylImageCreation().sync([] {});
        application().reset();
    }

private:
    static std::unique_ptr<platform::GuiApplication>& application()
    {
        static std::unique_ptr<platform::GuiApplication> instance;
        return instance;
    }
};

}  // namespace qbtest
