<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt" sourcelanguage="en">
<context>
    <name>Vorlix::DeviceInterface</name>
    <message>
        <source>Unknown</source>
        <comment>Unknown device type</comment>
        <translation>Desconhecido</translation>
    </message>
    <message>
        <source>Generic Interface</source>
        <comment>Generic Interface device type</comment>
        <translation>Interface genérica</translation>
    </message>
    <message>
        <source>Processor</source>
        <comment>Processor device type</comment>
        <translation>Processador</translation>
    </message>
    <message>
        <source>Block</source>
        <comment>Block device type</comment>
        <translation>Bloco</translation>
    </message>
    <message>
        <source>Storage Access</source>
        <comment>Storage Access device type</comment>
        <translation>Acesso ao armazenamento</translation>
    </message>
    <message>
        <source>Storage Drive</source>
        <comment>Storage Drive device type</comment>
        <translation>Unidade de armazenamento</translation>
    </message>
    <message>
        <source>Optical Drive</source>
        <comment>Optical Drive device type</comment>
        <translation>Unidade óptica</translation>
    </message>
    <message>
        <source>Storage Volume</source>
        <comment>Storage Volume device type</comment>
        <translation>Volume de armazenamento</translation>
    </message>
    <message>
        <source>Optical Disc</source>
        <comment>Optical Disc device type</comment>
        <translation>Disco óptico</translation>
    </message>
    <message>
        <source>Camera</source>
        <comment>Camera device type</comment>
        <translation>Câmara</translation>
    </message>
    <message>
        <source>Portable Media Player</source>
        <comment>Portable Media Player device type</comment>
        <translation>Leitor multimédia portátil</translation>
    </message>
    <message>
        <source>Battery</source>
        <comment>Battery device type</comment>
        <translation>Bateria</translation>
    </message>
    <message>
        <source>Network Share</source>
        <comment>Network Share device type</comment>
        <translation>Partilha de rede</translation>
    </message>
</context>
</TS>
