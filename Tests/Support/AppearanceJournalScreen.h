#pragma once
#include "Platform/UI/ViewController.h"

#include <string>
#include <vector>

namespace qbtest {

/// A screen that writes what it is told of its appearing and disappearing ("root will
/// appear"), under its name, into a journal the screens of a test share, so a test reads the
/// callbacks of several screens in the order they came. Main thread.
class AppearanceJournalScreen : public platform::ViewController {
public:
    AppearanceJournalScreen(std::string name, std::vector<std::string>& journal) : _name(std::move(name)), _journal(&journal) {}
    void viewWillAppear(bool) override { note("will appear"); }
    void viewDidAppear(bool) override { note("did appear"); }
    void viewWillDisappear(bool) override { note("will disappear"); }
    void viewDidDisappear(bool) override { note("did disappear"); }

private:
    void note(const char* what);
    std::string _name;
    std::vector<std::string>* _journal;
};

}  // namespace qbtest
