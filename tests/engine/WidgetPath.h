#pragma once

#include "engine/TMCandyWidget.h"

#include <string>

/// The control at a path of child names ("spread/left_page/back") below root, or null when a name is missing.
inline TMCandyWidget* FindWidgetPath(TMCandyWidget* root, const std::string& path)
{
    TMCandyWidget* at = root;
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t slash = path.find('/', start);
        at = at->FindChild(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return at;
}
