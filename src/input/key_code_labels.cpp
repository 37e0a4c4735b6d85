#include "input/key_code_labels.h"

#include <map>

namespace kelvra {

std::string keyCodeLabel(std::int64_t keyCode) {
  static const std::map<std::int64_t, std::string> labels = {
      {0, "A"},          {1, "S"},           {2, "D"},           {3, "F"},           {4, "H"},
      {5, "G"},          {6, "Z"},           {7, "X"},           {8, "C"},           {9, "V"},
      {11, "B"},         {12, "Q"},          {13, "W"},          {14, "E"},          {15, "R"},
      {16, "Y"},         {17, "T"},          {18, "1"},          {19, "2"},          {20, "3"},
      {21, "4"},         {22, "6"},          {23, "5"},          {24, "="},          {25, "9"},
      {26, "7"},         {27, "-"},          {28, "8"},          {29, "0"},          {30, "]"},
      {31, "O"},         {32, "U"},          {33, "["},          {34, "I"},          {35, "P"},
      {36, "Return"},    {37, "L"},          {38, "J"},          {39, "'"},          {40, "K"},
      {41, ";"},         {42, "\\"},         {43, ","},          {44, "/"},          {45, "N"},
      {46, "M"},         {47, "."},          {48, "Tab"},        {49, "Space"},      {50, "`"},
      {51, "Delete"},    {53, "Escape"},     {55, "Cmd"},        {56, "Shift"},      {57, "Caps Lock"},
      {58, "Option"},    {59, "Control"},    {60, "Right Shift"}, {61, "Right Option"}, {62, "Right Control"},
      {63, "Function"},  {96, "F5"},         {97, "F6"},         {98, "F7"},         {99, "F3"},
      {100, "F8"},       {101, "F9"},        {103, "F11"},       {105, "F13"},       {107, "F14"},
      {109, "F10"},      {111, "F12"},       {113, "F15"},       {114, "Help"},      {115, "Home"},
      {116, "Page Up"},  {117, "Forward Delete"}, {118, "F4"},   {119, "End"},       {120, "F2"},
      {121, "Page Down"}, {122, "F1"},       {123, "Left Arrow"}, {124, "Right Arrow"}, {125, "Down Arrow"},
      {126, "Up Arrow"},
  };
  auto found = labels.find(keyCode);
  return found != labels.end() ? found->second : "Key " + std::to_string(keyCode);
}

}  // namespace kelvra
