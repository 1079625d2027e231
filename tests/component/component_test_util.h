// Helpers shared by the component tests: building and describing trees and
// default tables so that tests compare whole contents.
#pragma once

#include <halvo/component.h>

#include <string>
#include <vector>

CDroskTreeNode MakeNode(enumDroskNodeType type, const char* name, const char* key = "",
                        const char* equip = "");

// The subtree below node (0: every top-level node), one node a line, indented
// by depth: "type|name|key|equip".
std::string DescribeTree(const CDroskTree& tree, unsigned long long node = 0);
int CountNodes(const CDroskTree& tree);
// The root and every node below it.
std::vector<unsigned long long> AllNodes(const CDroskTree& tree);

// Every component with its parameters and entries.
std::string DescribeDefaults(CDroskDefault& table);
std::string DescribeComponent(const CDroskComponent* component);
std::string DescribeTables(CZaTableFile& file);
