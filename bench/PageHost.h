#pragma once

#include "bench/BenchAccount.h"
#include "store/CShuJuKu.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

// The generated account loaded once into one window's data object, as the background
// loader hands it over, with the data objects of the windows it owns. Never destroyed,
// like the windows made over it: they must not outlive the application object, which goes
// before static objects do.
template <typename Data>
struct LoadedCopies {
    BenchAccount bench;
    qint32 sortId = g_nSortId;
    Data data;

    LoadedCopies()
    {
        bench.loadInto(data.copies());
        if constexpr (requires {
                          data.renWu.copies();
                          data.duanYu.copies();
                      }) {
            bench.loadInto(data.renWu.copies());
            bench.loadInto(data.duanYu.copies());
        }
    }

    static LoadedCopies& instance()
    {
        static auto* account = new LoadedCopies;
        return *account;
    }
};

// A loaded account and a main window of the program's size, shown, for its page to sit in.
template <typename Data>
struct PageHost : LoadedCopies<Data> {
    QWidget mainWindow;

    PageHost()
    {
        mainWindow.setFixedSize(973, 618);
        new QVBoxLayout(&mainWindow);
        mainWindow.show();
    }

    static PageHost& instance()
    {
        static auto* host = new PageHost;
        return *host;
    }
};

// The page as the operator sees it, open in the host's main window and painted once.
template <typename Page>
struct ShownPage {
    Page page;

    template <typename Data>
    explicit ShownPage(PageHost<Data>& host)
        : page(host.data, &host.mainWindow)
    {
        host.mainWindow.layout()->addWidget(&page);
        QApplication::processEvents();
    }
    template <typename Control>
    Control* control(int id)
    {
        return page.template findChild<Control*>(QString::number(id));
    }
};

// Opens the page again and again, timed from its making until it is painted; each page is
// closed untimed.
template <typename Open, typename Host>
void timeOpening(benchmark::State& state, Host& host)
{
    for (auto _ : state) {
        auto open = std::make_unique<Open>(host);
        state.PauseTiming();
        open.reset();
        state.ResumeTiming();
    }
}
