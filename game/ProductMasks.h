#pragma once

#include <string>
#include <vector>

/// Products, trays and wishes are masks: one character per product slot of a tray, '0' for an empty slot and any
/// other character for a filled (or wanted) one. "super" and "wash" are products but not masks.

/// Both masks are non-empty, of equal length, and no slot is filled in both.
[[nodiscard]] bool MasksCompatible(const std::string& a, const std::string& b);
/// A copy of a (of b when a is empty); when both are non-empty every slot filled in b is filled from b.
[[nodiscard]] std::string MergeMasks(const std::string& a, const std::string& b);
/// Some active client wants exactly this mask.
[[nodiscard]] bool AnyClientWants(const std::string& mask);

/// What the level's sources offer: the product of every worker type and the "thing" of every tray and period item
/// of the level ("super" and "wash" among them, which are no masks).
[[nodiscard]] std::vector<std::string> LevelProducts();
/// The length most of the products share: the tray's number of slots (0 without products).
[[nodiscard]] size_t SlotCount(const std::vector<std::string>& products);
/// Whether a mask names what the products make: it has SlotCount slots, at least one filled, and each filled slot
/// is filled in a product of that length. "abc", "" and "2147483647" name nothing of "1000" and "0100".
[[nodiscard]] bool MaskNamesProducts(const std::string& mask, const std::vector<std::string>& products);
