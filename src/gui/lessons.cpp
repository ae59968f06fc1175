/*
 * Builds a lesson's full path from its bare file name.
 */
#include "gui/lessons.h"

#include "gui/resources.h"

namespace statphys {

QString lesson_path(const Lesson& lesson) {
    return resource_path(QStringLiteral("lessons/") + QLatin1String(lesson.file));
}

}  // namespace statphys
