#pragma once

#include "graphics/Color.h"

namespace Pyxo {

// The framework's fixed starting values, in one place. Process-wide objects that need construction (the crash
// report state and transfer, the application-data folder, the image-font lock, the empty image) are function-local
// statics beside their users; the shared generator gRandom is constant-initialised with its default seed.

inline constexpr Color kBlack(0, 0, 0, 255);
inline constexpr Color kWhite(255, 255, 255, 255);

/// The crash notice's texts (the first line of the notice; the report upload's request and its failure).
inline constexpr const wchar_t* kCrashFirstMessage = L"An unexpected error has occured!";
inline constexpr const wchar_t* kCrashSecondMessage =
    L"Please help out by providing as much information as you can about this crash.";
inline constexpr const wchar_t* kCrashUploadFailedMessage = L"Failed to connect to server.";

/// The labels of a framework dialog's two buttons.
inline constexpr const wchar_t* kDialogYesLabel = L"YES";
inline constexpr const wchar_t* kDialogNoLabel = L"NO";
inline constexpr const wchar_t* kDialogOkLabel = L"OK";
inline constexpr const wchar_t* kDialogCancelLabel = L"CANCEL";

} // namespace Pyxo
