#pragma once
// Who the program is to Qt. The name places the user's data folder (the configuration
// database of an installed program, the samples, the cubes), the configuration folder (the
// key that seals the stored passwords) and the settings file. The program and orvalon-cli are
// one program to the user: every entry point sets this first, before anything asks for a
// folder, so that all of them find the same files.

namespace orv::config {

inline constexpr char kProgramName[] = "Orvalon";

void SetProgramIdentity();

} // namespace orv::config
