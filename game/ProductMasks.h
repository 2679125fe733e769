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

/// The boss's hands after taking a finished product; taken is false when no hand can hold it.
struct HandsAfterTake {
    bool taken = false;
    std::string first;
    std::string second;
};

/// A mask of exactly four slots without two empty ones in a row.
[[nodiscard]] bool IsFullTray(const std::string& mask);
/// The one take rule of the boss and the workers, in order of preference: into a free first hand; merged into the
/// first hand when the masks share no slot and some client wants the merge; into a free second hand; merged with
/// the second hand into a mask some client wants (unless the first hand is a full tray), the former first hand
/// then going to the second.
[[nodiscard]] HandsAfterTake TakeIntoHands(const std::string& first, const std::string& second,
                                           const std::string& product);
