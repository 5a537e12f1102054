#pragma once

#include <QLatin1StringView>

// Every key of the user's settings store, in one place so that they share one namespace.
namespace DefaultsKeys {

// Data: the capture shortcut as JSON bytes {"keyCode":7,"modifiers":1179648}.
inline constexpr QLatin1StringView shortcut{"shortcut"};
// Array of strings: the recently used colours.
inline constexpr QLatin1StringView recentColours{"coloresRecientes"};
// Integer: how often the shape-snapping tip has been shown (99 once the user has snapped a shape).
inline constexpr QLatin1StringView shapeTipCount{"pistaFiguras"};
// String: the folder a capture is saved into without the save dialog (absent: the Pictures folder).
inline constexpr QLatin1StringView saveFolder{"carpetaGuardado"};
// String: the pattern of the names of captures saved without the dialog (absent: the default).
inline constexpr QLatin1StringView namePattern{"patronNombre"};
// Boolean: Ctrl+S and the save button save straight into saveFolder instead of asking.
inline constexpr QLatin1StringView saveWithoutAsking{"guardarSinPreguntar"};
// String: the folder a capture was last saved into, where the save dialog opens.
inline constexpr QLatin1StringView lastSaveFolder{"ultimaCarpeta"};
// Boolean: the first start's word of where Glimmerly went has been shown.
inline constexpr QLatin1StringView welcomeShown{"bienvenidaMostrada"};
// Boolean, set by hand only: strokes not recognised as a shape are saved to a log file.
inline constexpr QLatin1StringView saveStrokes{"guardarTrazos"};
// String, set by hand only: replaces the address of the update manifest.
inline constexpr QLatin1StringView updateUrl{"urlActualizacion"};

}  // namespace DefaultsKeys
