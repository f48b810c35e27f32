#pragma once

#include <memory>

namespace wavelux {

class ControlServer;
class EndingSignals;
class TAddEdit;
class TBudilnikchan;
class TConfig;
class THotKeys;
class TMain;
class TMenuadd;
class Tmenuchan;
class TMenumy;
class TMenutitle;
class TSocsety;
class TTraymenu;

// The program's windows, created in their order at start (the main window
// first: its set-up runs while no other window exists; the logo popup last:
// it applies the texts and restores the window state) and destroyed in the
// reverse order. Main thread only.
class PlayerWindows {
public:
    explicit PlayerWindows(ControlServer* control);
    ~PlayerWindows();

    TMain& main() const { return *main_; }

private:
    std::unique_ptr<TMain> main_;
    std::unique_ptr<TConfig> config_;
    std::unique_ptr<TAddEdit> addEdit_;
    std::unique_ptr<TSocsety> socsety_;
    std::unique_ptr<TBudilnikchan> budilnikchan_;
    std::unique_ptr<TTraymenu> traymenu_;
    std::unique_ptr<Tmenuchan> menuchan_;
    std::unique_ptr<TMenumy> menumy_;
    std::unique_ptr<TMenutitle> menutitle_;
    std::unique_ptr<THotKeys> hotKeys_;
    std::unique_ptr<TMenuadd> menuadd_;
    std::unique_ptr<EndingSignals> endingSignals_;
};

} // namespace wavelux
