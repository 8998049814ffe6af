#pragma once

class Canvas;
class Console;

void DrawReminder(Canvas& canvas, Console& console);
