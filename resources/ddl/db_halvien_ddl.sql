create table if not exists tb_device (
    sn varchar(20),
    dispname varchar(50),
    hwMajor int,
    hwMinor int,
    bootloaderVer int,
    lockBit tinyint,
    hardwareVer int,
    appVer int,
    languageVer int,
    agreementVer int,
    primary key (sn)
);

create table if not exists tb_devCheck (
    flowid varchar(40),
    sn varchar(20),
    checkType int,
    primary key (flowid),
    foreign key (sn) references tb_device (sn) on delete cascade on update cascade
);

create table if not exists tb_user (
    userid varchar(60),
    medicalid varchar(40),
    name varchar(40),
    sex tinyint,
    birthday varchar(10),
    height smallint,
    weight smallint,
    isXUser tinyint,
    primary key (userid)
);

create table if not exists tb_devUser (
    sn varchar(20),
    userid varchar(60),
    primary key (sn, userid)
);

create table if not exists tb_check (
    flowid varchar(40),
    userid varchar(60),
    primary key (flowid),
    foreign key (userid) references tb_user (userid) on delete cascade on update cascade
);

create table if not exists tb_spotcheck (
    flowid varchar(40),
    checktime datetime,
    checkFunc int,
    HR int,
    QRS int,
    ST int,
    ECGResult tinyint,
    ECGFace tinyint,
    Oxi int,
    PI int,
    OxiFace tinyint,
    temp int,
    tempFace tinyint,
    voice tinyint,
    QT int,
    QTc int,
    PR int,
    primary key (flowid)
);

create table if not exists tb_dailycheck (
    flowid varchar(40),
    checktime datetime,
    HR smallint,
    ECGFace tinyint,
    SpO2 int,
    PI int,
    SpO2Face tinyint,
    BPFlag tinyint,
    BP tinyint,
    BPIFace tinyint,
    voice tinyint,
    primary key (flowid)
);

create table if not exists tb_temperature (
    flowid varchar(40),
    checktime datetime,
    target tinyint,
    temp int,
    tempFace tinyint,
    primary key (flowid)
);

create table if not exists tb_ecg (
    flowid varchar(40),
    checktime datetime,
    way tinyint,
    face tinyint,
    voice tinyint,
    primary key (flowid)
);

create table if not exists tb_oxi (
    flowid varchar(40),
    checktime datetime,
    way tinyint,
    spo2 int,
    PR int,
    PI int,
    face tinyint,
    primary key (flowid)
);

create table if not exists tb_slm (
    flowid varchar(40),
    checktime datetime,
    totalTime int,
    lowOxiTime int,
    lowOxiCount int,
    lowestOxi int,
    averageOxi int,
    smile tinyint,
    primary key (flowid)
);

create table if not exists tb_pelindra (
    flowid varchar(40),
    checktime datetime,
    way tinyint,
    face tinyint,
    voice tinyint,
    primary key (flowid)
);

create table if not exists tb_nibp (
    flowid varchar(40),
    checktime datetime,
    sys int,
    dia int,
    pr int,
    primary key (flowid)
);

create table if not exists tb_pedo (
    flowid varchar(40),
    checktime datetime,
    Steps int,
    Distance int,
    AvgSpeed int,
    TotalCal int,
    Fat int,
    time int,
    primary key (flowid)
);

create table tb_reportuser (
    flowid varchar(40),
    userid varchar(60),
    medicalid varchar(40),
    name varchar(40),
    sex tinyint,
    birthday varchar(10),
    height smallint,
    weight smallint,
    remarks varchar(400),
    primary key (flowid)
);

create index if not exists idx_devCheck_sn_type on tb_devCheck (sn, checkType, flowid);

create index if not exists idx_check_flowid_user on tb_check (flowid, userid);

create index if not exists idx_check_user on tb_check (userid, flowid);
