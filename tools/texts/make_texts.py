#!/usr/bin/env python3
"""Writes the two interface text tables, player/resources/texts/EN and RU.

EN: UTF-8 with a byte-order mark. RU: Windows-1251 (converted with iconv),
no byte-order mark. 105 lines each, every line ending in CR LF; numbers
without an entry are empty lines so that the numbering holds. Trailing
blanks are part of the texts.

Usage: tools/texts/make_texts.py [output-dir]   (default: player/resources/texts)
"""
import pathlib
import subprocess
import sys

LINE_COUNT = 105

# number: (English, Russian)
LINES = {
    1: ("Liked ", "В избранное"),
    2: ("Remove from favorites ", "Убрать из избранного"),
    3: ("All Genres ", "Все жанры"),
    4: ("All Countries ", "Все страны"),
    5: ("All Types ", "Все Типы"),
    6: ("Internet ", "Интернет"),
    7: ("Recommended ", "Рекомендуем"),
    8: ("All Radios ", "Все радиостанции"),
    13: ("Add radio ", "Добавить радио"),
    14: ("The station name: ", "Название радиостанции:"),
    15: ("Link to the stream: ", "Ссылка на поток:"),
    16: ("Add logo ", "Добавить лого"),
    17: ("Add ", "Добавить"),
    18: ("Cancel", "Отмена"),
    19: ("Settings", "Основные"),
    20: ("Planner ", "Планировщик"),
    21: ("About us", "О программе"),
    22: ("Enable equalizer ", "Включить эквалайзер"),
    23: ("Loading buffer ", "Буфер загрузки"),
    24: ("kb", "кб"),
    25: ("Recording folder ", "Папка для записей"),
    26: ("Receive channel list automatically ", "Получать список каналов автоматически"),
    27: ("To break the record on the tracks ", "Разбивать запись по трекам"),
    28: ("Remember last loses radio ", "Запоминать последнее проигрываемое радио"),
    29: ("Memorize filter settings channel list ",
         "Запоминать настройки фильтров списка каналов"),
    30: ("Language ", "Язык интерфейса"),
    31: ("The proxy server ", "Прокси сервер"),
    32: ("Save ", "Сохранить"),
    33: ("Default ", "По Умолчанию"),
    34: ("Stop playing ", "Остановить воспроизведение"),
    35: ("Close the program ", "Закрыть программу"),
    36: ("Shut down the computer ", "Выключить компьютер"),
    37: ("Shut off ", "Отключить"),
    38: ("Set", "Установить"),
    39: ("Run ", "Запустить"),
    40: ("Select Folder ", "Выбор папки"),
    41: ("On the radio ", "О радиостанции"),
    42: ("Share with your friends ", "Поделись с друзьями"),
    43: ("Alarm clock ", "Будильник"),
    44: ("Radio: ", "Радио :"),
    45: ("Timer ", "Таймер"),
    46: ("Command: ", "Команда :"),
    47: ("Internet radio WAVELUX ", "Интернет радиоприемник WAVELUX"),
    48: ("Version ", "Версия "),
    49: ("Create ", "Создать"),
    50: ("Your radio ", "свое радио"),
    51: ("Listening to Internet radio on low? Speed \u200b\u200bInternet (EDGE 2G 3G). "
         "Saving traffic. Excellent sound quality. Hundreds of radio stations. ",
         "Прослушивание интернет радио на низкой скорости интернета (EDGE 2G 3G). "
         "Экономия трафика. Отличное качество звука. Сотни радиостанций. "),
    52: ("For Ios ", "Для Ios"),
    53: ("For Android ", "Для Android"),
    54: ("We are in social networks:", "Мы в соцсетях :"),
    55: ("Expand ", "Развернуть"),
    56: ("Close ", "Закрыть"),
    57: ("Play ", "Играть"),
    58: ("Stop ", "Стоп"),
    59: ("Edit ", "Редактировать"),
    60: ("Delete", "Удалить"),
    61: ("Player settings", "Настройки плеера"),
    62: ("Favorite radio stations", "Избранные радиостанции"),
    68: ("\u0421lose", "Закрыть"),  # the first letter is the Cyrillic capital Es
    69: ("Turn", "Свернуть"),
    70: ("Minimize", "Минимизировать"),
    71: ("Share with friends", "Поделиться"),
    72: ("Fix Player", "Закрепить плеер"),
    73: ("Update Channels", "Обновить каналы"),
    74: ("Search", "Поиск"),
    75: ("Planner", "Планировщик"),
    76: ("Folder with records", "Папка с записями"),
    77: ("Player settings", "Настройки плеера"),
    78: ("Play", "Играть"),
    79: ("Stop", "Остановить"),
    80: ("Record", "Запись"),
    81: ("Favorites", "Избранное"),
    82: ("Add Channel", "Добавить"),
    83: ("Edit Channel", "Редактировать"),
    84: ("Delete channel", "Удалить"),
    86: ("Find", "Найти"),
    87: ("Copy", "Скопировать"),
    88: ("Search the Web", "Искать в интернете"),
    89: ("Search in Youtube", "Искать в Youtube"),
    96: ("VIEW MORE...", "ПОДРОБНЕЕ..."),
    97: ("Hot keys", "Горячие клавиши"),
    98: ("Sound on \\ off", "Звук вкл\\выкл"),
    99: ("Volume +", "Громкость +"),
    100: ("Volume -", "Громкость -"),
    101: ("Play | Pause", "Играть | Пауза"),
    102: ("Record On | Off", "Запись вкл|выкл"),
    103: ("Settings", "Настройки"),
    104: ("Favorites", "Избранное"),
    105: ("The choice of quality", "Выбор качества"),
}


def table(column):
    return "".join(LINES.get(n, ("", ""))[column] + "\r\n" for n in range(1, LINE_COUNT + 1))


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "player/resources/texts"
    (out / "EN").write_bytes(b"\xef\xbb\xbf" + table(0).encode("utf-8"))
    ru = subprocess.run(["iconv", "-f", "UTF-8", "-t", "WINDOWS-1251"],
                        input=table(1).encode("utf-8"), capture_output=True, check=True).stdout
    (out / "RU").write_bytes(ru)


if __name__ == "__main__":
    main()
