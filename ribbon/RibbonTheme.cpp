/*
 * Turns one of three named colour sets into a complete Qt style sheet for the ribbon. The sheet is
 * a single template in which each colour is written as an @-token. ribbonStyleSheet copies the
 * template and replaces every token with the colour that the chosen set gives it, and
 * ribbonStyleNames lists the set names in table order. Rules select the ribbon's widgets either by
 * class, with the namespace written as "--" as Qt style sheets expect, or by object names such as
 * ribbonTabs and ribbonGroupCaption, so they only affect widgets named that way.
 */
#include "ribbon/RibbonTheme.h"

#include <QLatin1String>

#include <array>
#include <utility>

namespace ribbon {
namespace {

// One row per colour token of the style sheet template below.
struct Colours {
    // The name is both what ribbonStyleNames lists and what ribbonStyleSheet compares against, so
    // each set's name must be distinct; if two names were equal, only the first of those sets
    // could ever be chosen.
    const char *name;
    // Every set lists the same tokens in the same order, one for each colour the template uses.
    // Tokens are replaced as plain substrings, so no token may be the start of another: a token
    // "@hover" beside "@hoverTop" would corrupt the longer one. No token here is the start of
    // another.
    std::array<std::pair<const char *, const char *>, 33> tokens;
};

// The table is built once, on the first call, and handed out by reference, so each lookup walks
// the same table without copying it.
const std::array<Colours, 3> &styles() {
    static const std::array<Colours, 3> list{{
        {"Ribbon - Obsidian", {{{"@chromeTop", "#5a5a5a"},        {"@chromeBottom", "#2f2f2f"},
                                {"@captionText", "#ececec"},      {"@orbBorder", "#151515"},
                                {"@orbLight", "#f0f0f0"},         {"@orbMid", "#6a6a6a"},
                                {"@orbDark", "#1c1c1c"},          {"@orbHover", "#9a9a9a"},
                                {"@tabText", "#ffffff"},          {"@tabSelectedText", "#1e1e1e"},
                                {"@tabHoverTop", "#7a7a7a"},      {"@tabHoverBottom", "#5c5c5c"},
                                {"@tabHoverBorder", "#8e8e8e"},   {"@tabSelectedTop", "#f4f4f4"},
                                {"@pageTop", "#dcdcdc"},          {"@pageBottom", "#b4b4b4"},
                                {"@pageBorder", "#5e5e5e"},       {"@groupTop", "#e4e4e4"},
                                {"@groupBottom", "#c6c6c6"},      {"@groupBorder", "#8a8a8a"},
                                {"@captionBarTop", "#6e6e6e"},    {"@captionBarBottom", "#505050"},
                                {"@groupCaptionText", "#ffffff"}, {"@buttonText", "#141414"},
                                {"@disabledText", "#808080"},     {"@hoverTop", "#fff6d2"},
                                {"@hoverBottom", "#ffd86b"},      {"@hoverBorder", "#c9b066"},
                                {"@pressTop", "#f9c27a"},         {"@pressBottom", "#f6a23c"},
                                {"@pressBorder", "#a5803f"},      {"@menuBackground", "#f2f2f2"},
                                {"@menuText", "#141414"}}}},
        {"Ribbon - Luna", {{{"@chromeTop", "#e3edfa"},        {"@chromeBottom", "#bfd5f1"},
                            {"@captionText", "#3e6aaa"},      {"@orbBorder", "#3b5f96"},
                            {"@orbLight", "#ffffff"},         {"@orbMid", "#7fa8df"},
                            {"@orbDark", "#264f8c"},          {"@orbHover", "#a9c8f0"},
                            {"@tabText", "#15428b"},          {"@tabSelectedText", "#15428b"},
                            {"@tabHoverTop", "#f1f6fd"},      {"@tabHoverBottom", "#d9e6f7"},
                            {"@tabHoverBorder", "#b5cdeb"},   {"@tabSelectedTop", "#fbfdff"},
                            {"@pageTop", "#e8f0fa"},          {"@pageBottom", "#c5d9f1"},
                            {"@pageBorder", "#8db2e3"},       {"@groupTop", "#eef4fc"},
                            {"@groupBottom", "#d3e2f5"},      {"@groupBorder", "#a7c2e4"},
                            {"@captionBarTop", "#c8dcf3"},    {"@captionBarBottom", "#b3cdee"},
                            {"@groupCaptionText", "#3e6aaa"}, {"@buttonText", "#15315f"},
                            {"@disabledText", "#8d9bb0"},     {"@hoverTop", "#fff8d9"},
                            {"@hoverBottom", "#ffdf8a"},      {"@hoverBorder", "#dbce99"},
                            {"@pressTop", "#fcd59a"},         {"@pressBottom", "#f8b450"},
                            {"@pressBorder", "#c2a36e"},      {"@menuBackground", "#f5f8fd"},
                            {"@menuText", "#15315f"}}}},
        {"Ribbon - Silver", {{{"@chromeTop", "#f1f2f4"},        {"@chromeBottom", "#d6dae0"},
                              {"@captionText", "#4c535c"},      {"@orbBorder", "#6b737e"},
                              {"@orbLight", "#ffffff"},         {"@orbMid", "#b7bec8"},
                              {"@orbDark", "#6d7581"},          {"@orbHover", "#d3d8df"},
                              {"@tabText", "#4c535c"},          {"@tabSelectedText", "#2f353c"},
                              {"@tabHoverTop", "#fafafb"},      {"@tabHoverBottom", "#e5e8ec"},
                              {"@tabHoverBorder", "#c3c8cf"},   {"@tabSelectedTop", "#ffffff"},
                              {"@pageTop", "#f4f5f7"},          {"@pageBottom", "#dadee4"},
                              {"@pageBorder", "#a5acb5"},       {"@groupTop", "#f9fafb"},
                              {"@groupBottom", "#e2e5ea"},      {"@groupBorder", "#b9bfc7"},
                              {"@captionBarTop", "#d9dde3"},    {"@captionBarBottom", "#c8cdd5"},
                              {"@groupCaptionText", "#4c535c"}, {"@buttonText", "#30363d"},
                              {"@disabledText", "#9aa0a8"},     {"@hoverTop", "#fff8d9"},
                              {"@hoverBottom", "#ffdf8a"},      {"@hoverBorder", "#dbce99"},
                              {"@pressTop", "#fcd59a"},         {"@pressBottom", "#f8b450"},
                              {"@pressBorder", "#c2a36e"},      {"@menuBackground", "#fafafb"},
                              {"@menuText", "#30363d"}}}},
    }};
    return list;
}

// Vertical gradient shorthand used throughout the template.
#define RIBBON_VGRADIENT(top, bottom)                                                              \
    "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 " top ", stop:1 " bottom ")"

// The raw-string pieces and the RIBBON_VGRADIENT strings are adjacent literals, which the compiler
// joins into one string, so the @-tokens passed to the macro are replaced like any other token.
// For instance, RIBBON_VGRADIENT("@pageTop", "@pageBottom") becomes a vertical gradient with
// stop:0 @pageTop and stop:1 @pageBottom. The application button's hover highlight uses a fixed
// white instead of a token, so it is the same in every set.
const char *const styleSheetTemplate = R"(
ribbon--Ribbon {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @chromeTop, stop:0.34 @chromeBottom,
                              stop:1 @chromeBottom);
}
QLabel#ribbonCaption { color: @captionText; background: transparent; }
QToolButton#ribbonApplicationButton {
  border: 1px solid @orbBorder; border-radius: 20px;
  background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.2,
                              stop:0 @orbLight, stop:0.6 @orbMid, stop:1 @orbDark);
}
QToolButton#ribbonApplicationButton:hover {
  background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.2,
                              stop:0 #ffffff, stop:0.6 @orbHover, stop:1 @orbDark);
}
QToolButton#ribbonApplicationButton:pressed {
  background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.8,
                              stop:0 @orbMid, stop:1 @orbDark);
}
QToolButton#ribbonApplicationButton::menu-indicator { image: none; width: 0px; }
QToolButton#ribbonHelpButton {
  color: @tabText; font-weight: bold; background: transparent;
  border: 1px solid transparent; border-radius: 3px;
}
QToolButton#ribbonHelpButton:hover {
  color: @buttonText; border-color: @hoverBorder; background: )" RIBBON_VGRADIENT(
    "@hoverTop", "@hoverBottom") R"(;
}
QToolButton#ribbonHelpButton:pressed {
  color: @buttonText; border-color: @pressBorder; background: )" RIBBON_VGRADIENT("@pressTop",
                                                                                  "@pressBottom") R"(;
}
QTabBar#ribbonTabs { background: transparent; }
QTabBar#ribbonTabs::tab {
  color: @tabText; background: transparent;
  border: 1px solid transparent; border-bottom: none;
  border-top-left-radius: 3px; border-top-right-radius: 3px;
  padding: 2px 12px 4px 12px; margin: 2px 1px 0px 1px;
}
QTabBar#ribbonTabs::tab:hover:!selected {
  border-color: @tabHoverBorder; background: )" RIBBON_VGRADIENT("@tabHoverTop",
                                                                 "@tabHoverBottom") R"(;
}
QTabBar#ribbonTabs::tab:selected {
  color: @tabSelectedText; border-color: @pageBorder;
  background: )" RIBBON_VGRADIENT("@tabSelectedTop", "@pageTop") R"(;
}
QWidget#ribbonPageArea {
  border: 1px solid @pageBorder; border-radius: 3px;
  background: )" RIBBON_VGRADIENT("@pageTop", "@pageBottom") R"(;
}
ribbon--RibbonGroup {
  border: 1px solid @groupBorder; border-radius: 3px;
  background: )" RIBBON_VGRADIENT("@groupTop", "@groupBottom") R"(;
}
QLabel#ribbonGroupCaption {
  color: @groupCaptionText; border: none; padding: 0px 6px;
  border-bottom-left-radius: 2px; border-bottom-right-radius: 2px;
  background: )" RIBBON_VGRADIENT("@captionBarTop", "@captionBarBottom") R"(;
}
ribbon--RibbonButton {
  color: @buttonText; background: transparent;
  border: 1px solid transparent; border-radius: 3px; padding: 0px 1px;
}
ribbon--RibbonButton:hover {
  border-color: @hoverBorder; background: )" RIBBON_VGRADIENT("@hoverTop", "@hoverBottom") R"(;
}
ribbon--RibbonButton:pressed, ribbon--RibbonButton:checked {
  border-color: @pressBorder; background: )" RIBBON_VGRADIENT("@pressTop", "@pressBottom") R"(;
}
ribbon--RibbonButton:checked:hover {
  border-color: @pressBorder; background: )" RIBBON_VGRADIENT("@hoverTop", "@pressBottom") R"(;
}
ribbon--RibbonButton:disabled { color: @disabledText; }
QMenu#ribbonApplicationMenu {
  color: @menuText; background: @menuBackground; border: 1px solid @pageBorder; padding: 3px;
}
QMenu#ribbonApplicationMenu::item { padding: 5px 28px 5px 28px; border: 1px solid transparent; }
QMenu#ribbonApplicationMenu::item:selected {
  color: @buttonText; border-color: @hoverBorder; border-radius: 2px;
  background: )" RIBBON_VGRADIENT("@hoverTop", "@hoverBottom") R"(;
}
QMenu#ribbonApplicationMenu::item:disabled { color: @disabledText; }
QMenu#ribbonApplicationMenu::separator { height: 1px; background: @groupBorder; margin: 3px 6px; }
)";

#undef RIBBON_VGRADIENT

} // namespace

// Names come out in the table's order, one for each colour set.
QStringList ribbonStyleNames() {
    QStringList names;
    // The names are narrow literals, read as Latin-1.
    for (const Colours &style : styles())
        names << QLatin1String(style.name);
    return names;
}

// A name that matches no set gives an empty string instead of a partial sheet. The comparison is
// exact and case-sensitive.
QString ribbonStyleSheet(const QString &styleName) {
    for (const Colours &style : styles()) {
        if (styleName != QLatin1String(style.name))
            continue;
        // A fresh copy of the template is made on each call, so the template keeps its tokens for
        // the next style that is asked for.
        QString sheet = QLatin1String(styleSheetTemplate);
        // replace changes every occurrence, so a token shared by several rules takes one colour
        // throughout. For example, "@pageBorder" colours the selected tab's border, the page
        // area's frame and the application menu's frame alike.
        for (const auto &[token, colour] : style.tokens)
            sheet.replace(QLatin1String(token), QLatin1String(colour));
        // The first set whose name matches is the one used.
        return sheet;
    }
    return {};
}

} // namespace ribbon
