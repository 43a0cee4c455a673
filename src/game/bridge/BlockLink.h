// BlockLink: one entry of the cross-promotion feed (GGBridge::BlockLinker).
//
// `link` is the promoted app's store link, `imageUrl` the address of its zip archive and
// `imageName` the folder under the writable folder that the archive unpacks into (it holds
// "index.csb", which CsbButton loads). `ready` is true once that folder is complete on disk;
// a button is only ever built from a ready entry. A plain value, copied freely.
#pragma once

#include <string>

struct BlockLink {
    std::string link;
    std::string imageUrl;
    std::string imageName;
    bool ready = false;
};
