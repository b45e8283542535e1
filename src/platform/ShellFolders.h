#pragma once

#include <QString>

#include <functional>

// The desktop folder ("" when it cannot be resolved). Tests may replace the resolver.
QString GetSpecialFolderPath(int folderId);
void setSpecialFolderResolver(std::function<QString(int)> resolver);

// The desktop folder followed by "/"; raises error 5 when the desktop cannot be resolved.
QString DesktopFolderPath();
