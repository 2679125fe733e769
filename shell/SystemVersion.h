#pragma once

namespace Pyxo {

/// The framework's questions about the operating system, answered once for every system this program runs on:
/// its system fonts draw bold themselves, so the font loader never imitates bold by drawing twice (IsWin9x), and
/// a per-machine application-data folder exists (IsVistaOrLater).
constexpr bool IsWin9x()
{
    return false;
}

constexpr bool IsVistaOrLater()
{
    return true;
}

} // namespace Pyxo
