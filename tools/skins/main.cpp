// Draws the three skin bundles (every image file the style sets name, each state's, the
// tall-phone variants, an icon and the Info dictionary per skin, at scales 1 and 2) and the
// main bundle's own control images into a bundle folder. Every picture is drawn here.
//
// Usage: quib-make-skins RESOURCES_FOLDER STAMP_FILE
#include "DeckViewPainter.h"
#include "SkinPainter.h"

#include "Classes/iOS/kit/DJTThemeExtensions.h"
#include "Classes/iOS/kit/DJTThemeStyleTable.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/Image.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace {

struct Skin {
    std::string bundle;
    std::string name;
    std::string displayHTML;
    SkinPainter::Palette palette;
};

// A build product, rewritten whole by the next build: a plain write is enough.
bool writeFile(const platform::Data& bytes, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.bytes()), static_cast<std::streamsize>(bytes.length()));
    return static_cast<bool>(out);
}

/// Writes the picture `draw` makes of `file` at scales 1 and 2 ("@2x"), in the file's format.
bool writePictures(const std::string& folder, const std::string& file,
                   const std::function<platform::Ref<platform::Image>(const std::string&, double)>& draw)
{
    const std::string stem = platform::paths::deletingExtension(file);
    const std::string extension = platform::paths::extension(file);
    const bool jpeg = extension == "jpg";
    for (const double scale : {1.0, 2.0}) {
        const platform::Ref<platform::Image> image = draw(file, scale);
        const std::string path = platform::paths::join(folder, scale == 1.0 ? file : stem + "@2x." + extension);
        if (!image || image->isEmpty() || !writeFile(jpeg ? image->jpegData() : image->pngData(), path)) {
            std::fprintf(stderr, "quib-make-skins: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

bool writeImage(const SkinPainter& painter, const std::string& folder, const std::string& file)
{
    return writePictures(folder, file, [&painter](const std::string& name, double scale) { return painter.draw(name, scale); });
}

// Every file of the skins: the table's, the tall-phone names of its marked entries, the icon.
std::vector<std::string> skinFiles()
{
    std::vector<std::string> files = DJTThemeStyleTable::allFiles();
    for (const auto& set : DJTThemeStyleTable::baseSets()) {
        for (const auto& entry : set.entries) {
            if (entry.mark != DJTThemeStyleTable::Mark::fourInch) continue;
            if (entry.kind == DJTThemeStyleTable::Kind::image) {
                files.push_back(DJTThemeExtensions::deviceSpecificNameFor(entry.file, true));
                continue;
            }
            for (const auto state : entry.states)
                files.push_back(DJTThemeExtensions::deviceSpecificNameFor(DJTThemeStyleTable::fileForState(entry.file, state, false), true));
        }
    }
    files.emplace_back("icon.png");
    return files;
}

// The control images the program takes from its main bundle: the controller bar's and the
// sampler pads' in every colour, normal and pressed, plain and edit mode, and for tall phones.
std::vector<std::string> mainBundleFiles()
{
    std::vector<std::string> files{"midibar-disclosure.png", "midibar-lock.png", "cuepointWhite.png", "cuepointGray.png",
                                   "cuepointRed.png", "cuepointGreen.png", "cuepointBlue.png", "fader-knob.png"};
    for (const char* state : {"", "-pressed", "-active", "-active-pressed"}) files.push_back(std::string("button-blank") + state + ".png");
    // The deck tools' pads, knobs, grooves, the touch indicator and the favourite star.
    for (const char* tool : {"fx-pad-small.png", "fx-pad-large.png", "fx-pad-landscape-small.png", "fx-pad-landscape-large.png",
                             "fx-pad-portrait-small.png", "fx-pad-portrait-large.png", "fx-pad-portrait-midi.png", "pad-parameter.png",
                             "pad-parameter-landscape.png", "touch-indicator.png", "fx-starred-select.png", "fx-starred-select-active.png",
                             "eq-slider-groove.png", "slider-center-landscape.png", "slider-knob.png", "slider-knob-filter.png",
                             "slider-knob-filter-active.png", "fx-knob-light.png", "portraitmidi-pickup-knob.png"})
        files.emplace_back(tool);
    // A mapping row's picture of its control type, one a type.
    for (int tag = 1; QBMidiControlTypeNameForTag(tag).size() > 0; ++tag)
        files.push_back(std::string(QBMidiControlMapping::kControlTypeIconPrefix) + std::string(QBMidiControlTypeNameForTag(tag)) + ".png");
    for (const char* mode : {"button-sample", "button-sample2"})
        for (const char* color : {"", "-orange", "-yellow", "-green", "-blue", "-purple", "-red"})
            for (const char* pressed : {"", "-pressed"})
                for (const char* device : {"", "-568h"}) files.push_back(std::string(mode) + color + pressed + device + ".png");
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quib-make-skins RESOURCES_FOLDER STAMP_FILE\n");
        return 2;
    }
    const std::string resources = argv[1];
    const std::vector<Skin> skins{
        {"quibDefaultTheme", "Default", "<span style=\"font-family:'DejaVu Sans'; font-size:17px\">Default</span>",
         SkinPainter::Palette::fromARGB(0xFF2680FF, 0xFF21242B, 0xFF30353F)},
        {"quibRedTheme", "Red", "<span style=\"font-family:'DejaVu Sans'; font-size:17px\"><b>Red</b></span>",
         SkinPainter::Palette::fromARGB(0xFFBF1238, 0xFF21242B, 0xFF30353F)},
        {"quibGoldTheme", "Gold", "<span style=\"font-family:'DejaVu Sans'; font-size:17px; color:#b08d3a\"><b>Gold</b></span>",
         SkinPainter::Palette::fromARGB(0xFFD9A436, 0xFF211D17, 0xFF2E2720)},
    };
    const std::vector<std::string> files = skinFiles();
    // One thread a skin: the pictures are many, and drawing needs no shared state.
    std::atomic<bool> failed = false;
    std::vector<std::thread> workers;
    for (const Skin& skin : skins) {
        workers.emplace_back([&files, &failed, &resources, &skin] {
            const std::string folder = platform::paths::join(resources, skin.bundle + ".bundle");
            if (!platform::FileManager::createFolder(folder).ok()) {
                std::fprintf(stderr, "quib-make-skins: cannot make %s\n", folder.c_str());
                failed = true;
                return;
            }
            const SkinPainter painter(skin.palette);
            for (const std::string& file : files) {
                if (!writeImage(painter, folder, file)) {
                    failed = true;
                    return;
                }
            }
            const platform::ValueDictionary info{{"CFBundleIdentifier", platform::Value("com.corvandine.quib." + skin.bundle)},
                                                 {"DJTThemeName", platform::Value(skin.name)},
                                                 {"DJTThemeAttributedName", platform::Value(skin.displayHTML)},
                                                 {"DJTThemeIconName", platform::Value("icon.png")}};
            if (!platform::PropertyList::writeFile(platform::Value(info), platform::paths::join(folder, "Info.plist"),
                                                   platform::PropertyList::Format::xml)
                     .ok())
                failed = true;
        });
    }
    for (std::thread& worker : workers) worker.join();
    if (failed) return 1;
    const SkinPainter controls(skins.front().palette);
    for (const std::string& file : mainBundleFiles())
        if (!writeImage(controls, resources, file)) return 1;
    for (const std::string& file : DeckViewPainter::files())
        if (!writePictures(resources, file, &DeckViewPainter::draw)) return 1;
    // The program's icon in the desktop's icon theme layout, named as the desktop entry is:
    // installed into the hicolor theme, and the window's own icon from the bundle.
    for (const int pixels : {32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
        const std::string folder = platform::paths::join(resources, "icons/hicolor/" + size + "/apps");
        const platform::Ref<platform::Image> icon = controls.drawApplicationIcon(pixels);
        if (!platform::FileManager::createFolder(folder).ok() || !icon ||
            !writeFile(icon->pngData(), platform::paths::join(folder, "com.corvandine.quib.png"))) {
            std::fprintf(stderr, "quib-make-skins: cannot write the %s icon\n", size.c_str());
            return 1;
        }
    }
    if (!writeFile(platform::Data("done\n", 5), argv[2])) return 1;
    return 0;
}
