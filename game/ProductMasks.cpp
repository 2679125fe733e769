/*
 * Combines product masks, strings with one character per tray slot and '0' for an empty slot.
 * Compatibility, merging and client demand feed TakeIntoHands, which decides where a finished
 * product lands in the boss's two hands. LevelProducts and SlotCount gather what the level's
 * makers, trays and period items offer, so that MaskNamesProducts can test a mask against it.
 * Client demand is read from the global list gClients.
 */
#include "game/ProductMasks.h"

#include "game/TMClient.h"
#include "game/TMPeriodItem.h"
#include "game/TMTray.h"
#include "game/TMWorker.h"

#include <algorithm>
#include <map>

bool MasksCompatible(const std::string& a, const std::string& b)
{
    if (a.empty() || a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != '0' && b[i] != '0')
            return false;
    }
    return true;
}

std::string MergeMasks(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    std::string merged = a;
    // Characters of a past b's length stay as they are. Example: "1000" and "0010" give "1010".
    for (size_t i = 0; i < merged.size() && i < b.size(); ++i) {
        if (b[i] != '0')
            merged[i] = b[i];
    }
    return merged;
}

bool AnyClientWants(const std::string& mask)
{
    return std::any_of(gClients.begin(), gClients.end(),
                       [&mask](const TMClient* client) { return client->WantsProduct(mask, "0"); });
}

size_t SlotCount(const std::vector<std::string>& products)
{
    // std::map visits lengths in ascending order and max_element keeps the first largest count, so
    // a tie goes to the shorter length. Example: "1000", "0100" and "super" give 4.
    std::map<size_t, int> lengths;
    for (const std::string& product : products)
        ++lengths[product.size()];
    const auto most = std::max_element(lengths.begin(), lengths.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == lengths.end() ? 0 : most->first;
}

bool MaskNamesProducts(const std::string& mask, const std::vector<std::string>& products)
{
    const size_t slots = SlotCount(products);
    if (slots == 0 || mask.size() != slots || mask.find_first_not_of('0') == std::string::npos)
        return false;
    for (size_t i = 0; i < slots; ++i) {
        if (mask[i] == '0')
            continue;
        const bool made = std::any_of(products.begin(), products.end(), [&](const std::string& product) {
            return product.size() == slots && product[i] != '0';
        });
        if (!made)
            return false;
    }
    return true;
}

std::vector<std::string> LevelProducts()
{
    std::vector<std::string> products = MakerProducts();
    for (const TMItem* item : gItems) {
        if (dynamic_cast<const TMTray*>(item) || dynamic_cast<const TMPeriodItem*>(item))
            products.push_back(item->mValue);
    }
    return products;
}

bool IsFullTray(const std::string& mask)
{
    // Example: "1010" is full and "1001" is not; a mask of any length but 4 is never full.
    return mask.size() == 4 && mask.find("00") == std::string::npos;
}

HandsAfterTake TakeIntoHands(const std::string& first, const std::string& second, const std::string& product)
{
    if (first.empty())
        return {true, product, second};
    // A merge into the first hand is tried before the free second hand, so a product that
    // completes the first hand's mask never takes a hand of its own.
    if (MasksCompatible(first, product)) {
        std::string merged = MergeMasks(first, product);
        if (AnyClientWants(merged))
            return {true, std::move(merged), second};
    }
    if (second.empty())
        return {true, first, product};
    if (!IsFullTray(first) && MasksCompatible(second, product)) {
        std::string merged = MergeMasks(second, product);
        if (AnyClientWants(merged))
            return {true, std::move(merged), first};
    }
    return {false, first, second};
}
