#pragma once

// How long a test waits for a condition before it fails, one bound per kind of
// wait. Each wait returns as soon as its condition holds, so a bound costs
// nothing on a quiet machine; it is set for a Debug build under ASan/UBSan, with
// slow unwinding, on a machine whose every core is busy with other work.
namespace wavelux::test::bound {

// A window or control shown, hidden, moved, raised, repainted or given the
// keyboard; a step of real input handled; a popup's auto-hide.
inline constexpr int kWindowMs = 20'000;
// A stream opening that reaches its title or plays, its sound reaching the sink.
inline constexpr int kOpeningMs = 60'000;
// A file written, replaced or removed.
inline constexpr int kFileMs = 20'000;
// A request to a loopback server answered, a download or a catalogue build done.
inline constexpr int kRequestMs = 30'000;
// A child process started, answering or ended.
inline constexpr int kProcessMs = 30'000;
// Sounds that a test server makes with ffmpeg before it answers (the demo's
// six stations at its first start).
inline constexpr int kSoundMakingMs = 180'000;

} // namespace wavelux::test::bound
