#pragma once

namespace wavelux {

class TMain;
class TConfig;
class TAddEdit;
class TSocsety;
class TBudilnikchan;
class TTraymenu;
class Tmenuchan;
class TMenumy;
class TMenutitle;
class THotKeys;
class TMenuadd;
class TInfomy;

// The program's windows, one of each, created at start in this order and kept
// for the whole run. Set by the windows' constructors; main thread only.
struct Forms {
    static inline TMain* Main = nullptr;
    static inline TConfig* Config = nullptr;
    static inline TAddEdit* AddEdit = nullptr;
    static inline TSocsety* Socsety = nullptr;
    static inline TBudilnikchan* Budilnikchan = nullptr;
    static inline TTraymenu* Traymenu = nullptr;
    static inline Tmenuchan* menuchan = nullptr;
    static inline TMenumy* Menumy = nullptr;
    static inline TMenutitle* Menutitle = nullptr;
    static inline THotKeys* HotKeys = nullptr;
    static inline TMenuadd* Menuadd = nullptr;
    static inline TInfomy* Infomy = nullptr;
};

} // namespace wavelux
