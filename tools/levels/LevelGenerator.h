#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// The level generator of the content build: one table (UTF-8 XML, repeats allowed) describes every career day and
/// survival cafe, and the generator writes one level file per row, cfg/l<day>.xml and cfg/e<cafe>.xml, as UTF-16LE
/// with a byte-order mark, keeping for each element of a file the table line it came from.
///
/// The table, root "levels":
/// - <pay kind="student" green="12"/>: what a client kind pays per product in the green mood; goals written as
///   "45%" are that share of the day's most pay (every product of the queue paid in the green mood).
/// - <setup name="..." [base="..."] [doc="scene path"]>: the objects, achievement targets and mini-game parts
///   that days share; a setup starts from its base's. Children: <object name= [skin=] [anim=] [stop=]/>,
///   <worker num="1" type="barista"/> (workplace, worker and its two indicators), <stand num="2"/> (counter place,
///   standing client, indicators), <seat num="1"/> (guest table, seated client, indicators), <ach .../> (the
///   achievement targets as the level reads them), <parts speed="150"><weights stage="1" coin= clean= ice= happy=
///   speed=/>...</parts>.
/// - <day num= setup= normal= expert= [upgrade="func|vis"] [boss_speed=] [ach="none"]>: a career day. Children as
///   a setup's (added to or replacing the setup's), <override_worker .../> and <override_client .../> (copied),
///   <client time= type= order="1000,sit,0100"/> and <clients start= every="12 15" count= types="a b"
///   orders="1000 0110"/> (times from start by the gaps in turn, kinds and orders in turn).
/// - <survival num= setup= normal= expert=>: a survival cafe. Children as a setup's, <template name= stand= sit=>
///   with <stand_list prob= orders="1000 0100:2"/> and <sit_list .../>, <stage points=> with <arrival prob= type=
///   template= min= max=/>, and <unlock num= upgrade=> with the objects that stage switches on.
/// A fault names the table and line; nothing is written then.
namespace LevelTool {

/// Reads the table and writes the level files below outFolder (names relative to it, '/' separators, in
/// `written`) and their origins below originsFolder ("<name>.origins"; none when originsFolder is empty).
[[nodiscard]] bool GenerateLevels(const std::filesystem::path& table, const std::filesystem::path& outFolder,
                                  const std::filesystem::path& originsFolder, std::vector<std::string>& written,
                                  std::string& error);

} // namespace LevelTool
