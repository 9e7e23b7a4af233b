#pragma once
// Installs an implementation of a platform interface for one scope and puts the previous one back.
template <class TInterface, TInterface* (*Install)(TInterface*)>
class TScopedInstall {
public:
    explicit TScopedInstall(TInterface& Impl) : Previous(Install(&Impl)) {}
    ~TScopedInstall() { Install(Previous); }
    TScopedInstall(const TScopedInstall&) = delete;
    TScopedInstall& operator=(const TScopedInstall&) = delete;

private:
    TInterface* Previous;
};
