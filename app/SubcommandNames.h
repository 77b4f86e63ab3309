// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

// The first words that name a subcommand (`kinetar info FILE.seq`), for
// `kinetar` to tell them before it loads any library beyond the C library.
inline constexpr std::array<std::string_view, 7> SubcommandNames { "export", "import", "info", "check", "play", "ports",
    "beats" };
