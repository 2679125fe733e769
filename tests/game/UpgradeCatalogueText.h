#pragma once

// cfg\cfg.xml sections shared by the suites of the upgrade catalogue and of the board's owned flags.

namespace UpgradeCatalogueText {

/// Seven worker types: the seventh has no owned flags of its own.
inline constexpr const char* kSevenWorkers = R"(
    <workers><worker name="w1"/><worker name="w2"/><worker name="w3"/><worker name="w4"/><worker name="w5"/>
        <worker name="w6"/><worker name="w7"/></workers>)";

/// One entry for every row of the flag table, and entries that fit none.
inline constexpr const char* kFlagCatalogue = R"(<upgrade>
    <functional object="bonus" name="money" min_level="1" max_level="3"/>
    <functional object="boss" name="speed" min_level="1" max_level="3"/>
    <functional object="w1" name="speed" min_level="1" max_level="3"/>
    <functional object="w6" name="speed" min_level="1" max_level="3"/>
    <functional object="w1" name="tidiness" min_level="1" max_level="3"/>
    <functional object="w6" name="tidiness" min_level="1" max_level="3"/>
    <functional object="w7" name="speed" min_level="1" max_level="3"/>
    <functional object="fridge" name="speed" min_level="1" max_level="3"/>
    <functional object="bonus" name="jackpot" min_level="1" max_level="3"/>
    <functional name="speed" min_level="1" max_level="3"/>
    <visual object="floor" name="marble" min_level="2" max_level="3"/>
    <visual object="worker_table_a" name="oak" min_level="1" max_level="3"/>
    <visual object="bar" name="steel" min_level="3" max_level="3"/>
    <visual object="decor" name="plants" min_level="1" max_level="3"/>
    <visual object="client_table" name="glass" min_level="2" max_level="3"/>
    <visual object="floor" name="zero" min_level="0" max_level="3"/>
    <visual object="floor" name="four" min_level="4" max_level="4"/>
    <visual object="window" name="curtain" min_level="1" max_level="3"/>
</upgrade>)";

} // namespace UpgradeCatalogueText
