/*
 * Keeps the texts in a table indexed by UpdaterTextRow, with one column per language, and picks
 * the column from UpdaterLang at each call.
 */
#include "UpdaterTexts.h"

namespace wavelux {
namespace {

constexpr const char* UpdaterTexts[6][2] = {
    {"Обновить", "Update"},
    {"Отменить", "Cancel"},
    {"Отмена", "Cancel"},
    {"Сервер временно недоступен попробуйте позднее !",
     "The server is temporarily unavailable, try later"},
    {"Доступна новая версия!", "A new version!"},
    {"Доступно обновление", "Update available"},
};

} // namespace

QString UpdaterLang = QStringLiteral("ru");

QString UpdaterLangText(UpdaterTextRow row) {
    // Any other code, even "RU", gets the English column.
    const int column = UpdaterLang == QLatin1String("ru") ? 0 : 1;
    return QString::fromUtf8(UpdaterTexts[row][column]);
}

} // namespace wavelux
