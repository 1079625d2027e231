// What the chooser's details pane says about an item, free of any window.
#pragma once

#include <string>

class CPIDSelTreeCtrl;
class QTreeWidgetItem;

struct CSelItemDetails {
    bool isFile = false;
    bool isCategory = false;
    std::string title;       // the item's text
    std::string description; // a file's description
    std::string equipCode;   // a file's equipment code
    std::string level;       // "User library" or "System library"
    std::string path;        // a file's full native path
    bool missing = false;    // the file is not on disk
    int files = 0;           // a category: the files it shows
};

CSelItemDetails DescribeSelItem(const CPIDSelTreeCtrl& tree, QTreeWidgetItem* item);
