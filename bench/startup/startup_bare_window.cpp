// The reference of the start-up benchmark: a bare QApplication with one
// plain QWidget window, shown the way the program shows its window, telling
// its first paint the way the program does.
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {
class Window : public QWidget
{
protected:
    bool event(QEvent* event) override
    {
        const bool result = QWidget::event(event);
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            std::fprintf(stderr, "first paint\n");
            std::fflush(stderr);
        }
        return result;
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(891, 650);
    window.show();
    return app.exec();
}
