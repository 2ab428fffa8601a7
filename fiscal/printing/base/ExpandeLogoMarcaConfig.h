#pragma once
// An explicit box for the logo of a printout drawn on the report engine, in the form's design
// pixels. All four numbers 0 leave the logo where the form puts it.
namespace tolv::fiscal {

struct TExpandeLogoMarcaConfig
{
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false; // keep the picture's proportions when it is resized
    bool Esticar = true;      // stretch the picture to the box
};

} // namespace tolv::fiscal
