#include "lrx.inc"
/*
________________________________________________________________________________
Load structure G_NT_E0
________________________________________________________________________________
*/
G_NT_E0 *G_LOAD_NT_E0(G_NT_E0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->E1               =   G_E1(NPS);
  S->T0               =   G_T0(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_E1
________________________________________________________________________________
*/
G_NT_E1 *G_LOAD_NT_E1(G_NT_E1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->E2               =   G_E2(NPS);
  S->T1               =   G_T1(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_E2
________________________________________________________________________________
*/
G_NT_E2 *G_LOAD_NT_E2(G_NT_E2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->E3               =   G_E3(NPS);
  S->T2               =   G_T2(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_E3
________________________________________________________________________________
*/
G_NT_E3 *G_LOAD_NT_E3(G_NT_E3 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->E4               =   G_E4(NPS);
  S->T3               =   G_T3(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_E4
________________________________________________________________________________
*/
G_NT_E4 *G_LOAD_NT_E4(G_NT_E4 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->E5               =   G_E5(NPS);
  S->T4               =   G_T4(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_E5
________________________________________________________________________________
*/
G_NT_E5 *G_LOAD_NT_E5(G_NT_E5 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->E6               =   G_E6(NPS);
  S->T5               =   G_T5(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_E6
________________________________________________________________________________
*/
G_NT_E6 *G_LOAD_NT_E6(G_NT_E6 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->E7               =   G_E7(NPS);
  S->T6               =   G_T6(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_E7
________________________________________________________________________________
*/
G_NT_E7 *G_LOAD_NT_E7(G_NT_E7 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->E8               =   G_E8(NPS);
  S->T7               =   G_T7(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_E8
________________________________________________________________________________
*/
G_NT_E8 *G_LOAD_NT_E8(G_NT_E8 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->NUMBER           =   G_NUMBER(NPS);
  S->OPEN             =   G_OPEN(NPS);
  S->E0               =   G_E0(NPS);
  S->CLOSE            =   G_CLOSE(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_NUMBER
________________________________________________________________________________
*/
G_NT_NUMBER *G_LOAD_NT_NUMBER(G_NT_NUMBER *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->DIGIT            =   G_DIGIT(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_PROGRAM
________________________________________________________________________________
*/
G_NT_PROGRAM *G_LOAD_NT_PROGRAM(G_NT_PROGRAM *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->STMT             =   G_STMT(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_STMT
________________________________________________________________________________
*/
G_NT_STMT *G_LOAD_NT_STMT(G_NT_STMT *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->KW0              =   G_KW0(NPS);
  S->E0               =   G_E0(NPS);
  S->SEMI             =   G_SEMI(NPS);
  S->KW1              =   G_KW1(NPS);
  S->KW2              =   G_KW2(NPS);
  S->KW3              =   G_KW3(NPS);
  S->KW4              =   G_KW4(NPS);
  S->KW5              =   G_KW5(NPS);
  S->KW6              =   G_KW6(NPS);
  S->KW7              =   G_KW7(NPS);
  S->KW8              =   G_KW8(NPS);
  S->KW9              =   G_KW9(NPS);
  S->KW10             =   G_KW10(NPS);
  S->KW11             =   G_KW11(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_T0
________________________________________________________________________________
*/
G_NT_T0 *G_LOAD_NT_T0(G_NT_T0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->O0_0             =   G_O0_0(NPS);
  S->E1               =   G_E1(NPS);
  S->O0_1             =   G_O0_1(NPS);
  S->O0_2             =   G_O0_2(NPS);
  S->O0_3             =   G_O0_3(NPS);
  S->O0_4             =   G_O0_4(NPS);
  S->O0_5             =   G_O0_5(NPS);
  S->O0_6             =   G_O0_6(NPS);
  S->O0_7             =   G_O0_7(NPS);
  S->O0_8             =   G_O0_8(NPS);
  S->O0_9             =   G_O0_9(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_T1
________________________________________________________________________________
*/
G_NT_T1 *G_LOAD_NT_T1(G_NT_T1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->O1_0             =   G_O1_0(NPS);
  S->E2               =   G_E2(NPS);
  S->O1_1             =   G_O1_1(NPS);
  S->O1_2             =   G_O1_2(NPS);
  S->O1_3             =   G_O1_3(NPS);
  S->O1_4             =   G_O1_4(NPS);
  S->O1_5             =   G_O1_5(NPS);
  S->O1_6             =   G_O1_6(NPS);
  S->O1_7             =   G_O1_7(NPS);
  S->O1_8             =   G_O1_8(NPS);
  S->O1_9             =   G_O1_9(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_T2
________________________________________________________________________________
*/
G_NT_T2 *G_LOAD_NT_T2(G_NT_T2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->O2_0             =   G_O2_0(NPS);
  S->E3               =   G_E3(NPS);
  S->O2_1             =   G_O2_1(NPS);
  S->O2_2             =   G_O2_2(NPS);
  S->O2_3             =   G_O2_3(NPS);
  S->O2_4             =   G_O2_4(NPS);
  S->O2_5             =   G_O2_5(NPS);
  S->O2_6             =   G_O2_6(NPS);
  S->O2_7             =   G_O2_7(NPS);
  S->O2_8             =   G_O2_8(NPS);
  S->O2_9             =   G_O2_9(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_T3
________________________________________________________________________________
*/
G_NT_T3 *G_LOAD_NT_T3(G_NT_T3 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->O3_0             =   G_O3_0(NPS);
  S->E4               =   G_E4(NPS);
  S->O3_1             =   G_O3_1(NPS);
  S->O3_2             =   G_O3_2(NPS);
  S->O3_3             =   G_O3_3(NPS);
  S->O3_4             =   G_O3_4(NPS);
  S->O3_5             =   G_O3_5(NPS);
  S->O3_6             =   G_O3_6(NPS);
  S->O3_7             =   G_O3_7(NPS);
  S->O3_8             =   G_O3_8(NPS);
  S->O3_9             =   G_O3_9(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_T4
________________________________________________________________________________
*/
G_NT_T4 *G_LOAD_NT_T4(G_NT_T4 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->O4_0             =   G_O4_0(NPS);
  S->E5               =   G_E5(NPS);
  S->O4_1             =   G_O4_1(NPS);
  S->O4_2             =   G_O4_2(NPS);
  S->O4_3             =   G_O4_3(NPS);
  S->O4_4             =   G_O4_4(NPS);
  S->O4_5             =   G_O4_5(NPS);
  S->O4_6             =   G_O4_6(NPS);
  S->O4_7             =   G_O4_7(NPS);
  S->O4_8             =   G_O4_8(NPS);
  S->O4_9             =   G_O4_9(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_T5
________________________________________________________________________________
*/
G_NT_T5 *G_LOAD_NT_T5(G_NT_T5 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->O5_0             =   G_O5_0(NPS);
  S->E6               =   G_E6(NPS);
  S->O5_1             =   G_O5_1(NPS);
  S->O5_2             =   G_O5_2(NPS);
  S->O5_3             =   G_O5_3(NPS);
  S->O5_4             =   G_O5_4(NPS);
  S->O5_5             =   G_O5_5(NPS);
  S->O5_6             =   G_O5_6(NPS);
  S->O5_7             =   G_O5_7(NPS);
  S->O5_8             =   G_O5_8(NPS);
  S->O5_9             =   G_O5_9(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_T6
________________________________________________________________________________
*/
G_NT_T6 *G_LOAD_NT_T6(G_NT_T6 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->O6_0             =   G_O6_0(NPS);
  S->E7               =   G_E7(NPS);
  S->O6_1             =   G_O6_1(NPS);
  S->O6_2             =   G_O6_2(NPS);
  S->O6_3             =   G_O6_3(NPS);
  S->O6_4             =   G_O6_4(NPS);
  S->O6_5             =   G_O6_5(NPS);
  S->O6_6             =   G_O6_6(NPS);
  S->O6_7             =   G_O6_7(NPS);
  S->O6_8             =   G_O6_8(NPS);
  S->O6_9             =   G_O6_9(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_T7
________________________________________________________________________________
*/
G_NT_T7 *G_LOAD_NT_T7(G_NT_T7 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->O7_0             =   G_O7_0(NPS);
  S->E8               =   G_E8(NPS);
  S->O7_1             =   G_O7_1(NPS);
  S->O7_2             =   G_O7_2(NPS);
  S->O7_3             =   G_O7_3(NPS);
  S->O7_4             =   G_O7_4(NPS);
  S->O7_5             =   G_O7_5(NPS);
  S->O7_6             =   G_O7_6(NPS);
  S->O7_7             =   G_O7_7(NPS);
  S->O7_8             =   G_O7_8(NPS);
  S->O7_9             =   G_O7_9(NPS);
  return S;
 }
