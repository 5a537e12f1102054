#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>

// The environment an agent on a test desktop starts with: this process's, with the agent's settings
// and state in folders of its own under `home`, English, the backend left to the agent's own choice,
// and the settings of an agent that has started before (no first start's word).
inline QProcessEnvironment agentEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* dir : {"/config", "/state"}) QDir().mkpath(home + dir);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_STATE_HOME", home + "/state");
    QSettings(home + "/config/Glimmerly/Glimmerly.ini", QSettings::IniFormat).setValue("bienvenidaMostrada", true);
    env.insert("GLIMMERLY_IDIOMA", "en");
    env.insert("LANG", "C.UTF-8");
    env.remove("GLIMMERLY_BACKEND");
    return env;
}
