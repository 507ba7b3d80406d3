#pragma once
// Every window test executable runs from one shared main
// (windowtestmain.cpp), which puts the user's home and settings out of reach
// before anything else runs. A test's file names its test class with
// CRATEVIEW_TEST_MAIN, or CRATEVIEW_GUILESS_TEST_MAIN for a test of no
// window, in place of QTEST_MAIN: a main of its own would not link.

#include <QApplication>
#include <QTest>

// What QTEST_MAIN does once main has started.
template <typename Application, typename TestClass> int runTestClassIn(int argc, char *argv[])
{
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}

// This executable's test class, as the shared main runs it.
struct WindowTest {
    // Makes the application and runs the test class.
    int (*run)(int argc, char *argv[]);
    // What must happen before anything is made, the scratch home folder
    // included; false stops the run. Nothing for most tests.
    bool (*first)() = nullptr;
};
extern const WindowTest windowTest;

#define CRATEVIEW_TEST_MAIN(TestClass) const WindowTest windowTest{.run = &runTestClassIn<QApplication, TestClass>};
#define CRATEVIEW_GUILESS_TEST_MAIN(TestClass)                                                                         \
    const WindowTest windowTest{.run = &runTestClassIn<QCoreApplication, TestClass>};
